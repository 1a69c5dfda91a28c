// Linked into test binaries that open windows: Mesa's software driver is
// unloaded at exit and leaves allocations LeakSanitizer cannot attribute to
// anyone, so leak checking is off there. Address and UB checks stay on.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
