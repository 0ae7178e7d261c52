#include "ui/keys.h"
#include "files/data_file.h"
#include "image/image.h"
#include "pc/pc.h"
#include "state/state.h"
#include <string>
