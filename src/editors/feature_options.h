// Edit > Feature Option: the radio-wide settings of the image, with the Option signalling, Mode and Data
// sub-windows.
#pragma once

void edit_feature_options();
