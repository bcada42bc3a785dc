// Linked into every test program and test tool. Fontconfig keeps its caches for the life of the
// process; LeakSanitizer would report them in every program that draws text.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
