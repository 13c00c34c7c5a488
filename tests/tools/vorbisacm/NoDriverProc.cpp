// A DLL that is no codec driver (it lacks DriverProc), for the install step's refusal.
extern "C" __declspec(dllexport) int NotADriver()
{
    return 0;
}
