#pragma once
#include "ui/screen.h"
#include "editors/trunking_editor.h"
