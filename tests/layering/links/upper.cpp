// An upper room's file: what the lower room and the program must not use.
int lower_count();

int upper_box() { return 7; }
int upper_total() { return lower_count() * 2; }
