#include "state/window_places.h"

WindowPlaces window_places;

void reset_window_places() { window_places = WindowPlaces{}; }
