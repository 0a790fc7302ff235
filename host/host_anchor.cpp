// The host library's anchor: keeps the library non-empty while the host fills up.
namespace voyage_host {}
