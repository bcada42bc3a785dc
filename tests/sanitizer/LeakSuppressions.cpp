// Linked into every test program and test tool. Fontconfig keeps its caches for the life of the
// process; LeakSanitizer would report them in every program that draws text.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// The runtime's tracking of dynamic TLS guesses the glibc layout from where a block lies and, on
// glibc 2.36, can take a plugin's block for an old-style one: the leak check at exit then scans a
// bogus range and dies ("Tracer caught signal 11"), depending only on addresses. Without the
// tracking the check runs through; memory held only from such storage would then be reported as a
// leak, and none is.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
