// The end of the scene chain.
#include "shell/load_ad.h"

loadAd::~loadAd() = default;
