#include "ui/keys.h"
#include "pc/pc.h"
#include "state/state.h"
#include <string>
