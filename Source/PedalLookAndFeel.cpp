#include "PedalLookAndFeel.h"
