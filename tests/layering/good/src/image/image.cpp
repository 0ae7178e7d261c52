#include "image/storage.h"
#include "ui/screen.h"
