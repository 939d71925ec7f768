// Fontconfig keeps its font list and pattern caches for the whole process
// and never frees them; the leak checker of sanitised builds would report
// them at every exit of a program that laid out text.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
