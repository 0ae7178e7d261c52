// A lower room's file that calls up into a room it does not link.
int upper_box();

int lower_count() { return upper_box() + 1; }
