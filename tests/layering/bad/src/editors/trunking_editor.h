#pragma once
#include "editors/group_table.h"
