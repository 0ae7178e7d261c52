#include "editors/frequency.h"
