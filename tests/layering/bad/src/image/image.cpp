#include "image/image.h"

#include "files/data_file.h"
