// Leak-checker suppressions for the widget tests: fontconfig keeps its configuration and
// pattern caches for the life of the process (Qt's font database loads them once).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
