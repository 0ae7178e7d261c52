// The overflow box of the free area drawn by the storage itself
#include "image/storage.h"
#include "ui/dialogs.h"
