// Whether this build may start threads. The browser build has none (threads there need
// shared memory, and so a page served cross-origin isolated): what would run on a worker
// runs on the thread that asks for it.
#pragma once

namespace eng {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

}  // namespace eng
