#include "image/refusal.h"

void (*refusal_notice)(Refusal why) = nullptr;

void notice_refusal(Refusal why) {
  if (refusal_notice) refusal_notice(why);
}
