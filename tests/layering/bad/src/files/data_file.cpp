// The file operation that shows its own disk error box
#include "files/data_file.h"
#include "ui/dialogs.h"
