#include "image/storage.h"
#include "state/state.h"
