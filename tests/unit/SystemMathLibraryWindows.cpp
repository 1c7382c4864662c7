#include "SystemMathLibrary.h"

// MinGW's tanhf calls the C runtime's double tanh: Microsoft's code on
// Windows, Wine's under Wine, neither the classic float one; its expf is
// MinGW's own, and so is its round, which takes 0.49999999999999994 to 1.
SystemMathLibrary systemMathLibrary()
{
    return { false, false, false, "the Windows C runtime" };
}
