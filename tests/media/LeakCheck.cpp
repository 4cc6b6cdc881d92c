// Settings of the sanitizer build's leak check for the media tests (ignored elsewhere).
//
// GLib is built without frame pointers, so the fast unwinder stops inside it and every
// allocation made through GLib would look alike; the slow unwinder gives whole stacks.
// GLib's library constructor allocates a table once, when the library is loaded, and keeps
// it for the life of the process: only allocations made by load-time constructors are
// suppressed, so a graph that is not freed is still reported.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_dl_init\n";
}
