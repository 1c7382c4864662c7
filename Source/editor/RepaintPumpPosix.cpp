#include "RepaintPump.h"

// The framework's X11 windows repaint from the message loop itself.
struct RepaintPump::Timer
{
};

RepaintPump::RepaintPump() = default;
RepaintPump::~RepaintPump() = default;
