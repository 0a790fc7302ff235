// The game library's anchor: keeps the library non-empty while folders fill up.
namespace voyage {}
