// Reading a plan into an image: every problem of the plan is named with its line and column; the image is
// built only from a plan whose structure holds (numbers unique and in range, and the whole fitting the free
// area), through the storage operations the screens use, and handed out only when nothing was wrong.
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <sstream>

#include "image/image.h"
#include "image/model.h"
#include "image/storage.h"
#include "plan/plan.h"
#include "plan/plan_fields.h"
#include "plan/plan_internal.h"
#include "plan/plan_tables.h"
#include "state/state.h"

using namespace plan;

namespace {

// Carries the problem list and the model through the readers below. Marks count lines and columns
// from 0 and problems from 1, so error() adds one; a negative position becomes 0, meaning no known
// place. The model stays -1 until import_root has settled it, so anything that depends on the
// model has to run after that.
struct Ctx {
  std::vector<PlanProblem>* problems;
  int model = -1;
  void error(const InMark& at, const std::string& message) const {
    problems->push_back({at.line < 0 ? 0 : at.line + 1, at.column < 0 ? 0 : at.column + 1, message});
  }
};

// A node without a position of its own takes that of the thing around it, so a problem points at
// least at the enclosing key or item.
InMark mark_of(const InNode& node, const InMark& fallback) {
  InMark m = node.Mark();
  return m.is_null() ? fallback : m;
}

// The events of yaml-cpp's parser built into the nodes import reads (without yaml-cpp's own nodes, which
// cost more than the reading).
class NodeBuilder : public YAML::EventHandler {
 public:
  // Set when a node is placed while nothing is open, which happens once the outermost node of the
  // document is complete.
  InNode root;
  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override { add(InNode::null_node, mark, "", anchor); }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    // An alias becomes a full copy of the anchored node, with its outer mark moved to the alias,
    // so a problem with the value as a whole points to where it is used; nodes inside the copy
    // keep the marks of the anchored text. An anchor is recorded only when its node is complete,
    // so an alias inside its own anchor finds nothing and becomes a default node.
    auto found = anchors_.find(anchor);
    InNode copy = found != anchors_.end() ? found->second : InNode{};
    copy.mark = {mark.line, mark.column};
    place(std::move(copy), 0);
  }
  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, const std::string& value) override {
    add(InNode::scalar_node, mark, value, anchor);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    open(InNode::sequence_node, mark, anchor);
  }
  void OnSequenceEnd() override { close(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, YAML::EmitterStyle::value) override {
    open(InNode::map_node, mark, anchor);
  }
  void OnMapEnd() override { close(); }

 private:
  // A sequence or map whose end has not been seen yet. The anchor waits here because it may be
  // recorded only with the finished contents.
  struct Open {
    InNode node;
    YAML::anchor_t anchor;
  };
  // Used as a stack: the last element is the innermost open collection, and finished nodes are
  // appended to it.
  std::vector<Open> open_;
  std::map<YAML::anchor_t, InNode> anchors_;

  void add(InNode::Type type, const YAML::Mark& mark, const std::string& text, YAML::anchor_t anchor) {
    InNode n;
    n.type = type;
    n.text = text;
    n.mark = {mark.line, mark.column};
    place(std::move(n), anchor);
  }
  void open(InNode::Type type, const YAML::Mark& mark, YAML::anchor_t anchor) {
    InNode n;
    n.type = type;
    n.mark = {mark.line, mark.column};
    open_.push_back({std::move(n), anchor});
  }
  // The node has to leave the stack before it is placed, otherwise place() would append it to
  // itself instead of to its parent.
  void close() {
    Open done = std::move(open_.back());
    open_.pop_back();
    place(std::move(done.node), done.anchor);
  }
  // Appends a finished node to the collection around it, or makes it the root. A map receives its
  // keys and values through the same list in turn, so items holds key, value, key, value; MapIn
  // and import_root step through it in twos for that reason. The anchor copy has to be taken
  // before the node is moved away.
  void place(InNode n, YAML::anchor_t anchor) {
    if (anchor) anchors_[anchor] = n;
    if (open_.empty())
      root = std::move(n);
    else
      open_.back().node.items.push_back(std::move(n));
  }
};

// One accepted key of a map with its value. The value points into the node tree, so the tree must
// outlive the entry. Problems are placed at the value, or at the key when the value has no
// position.
struct Entry {
  std::string key;
  InMark key_mark;
  const InNode* value;
  InMark at() const { return mark_of(*value, key_mark); }
};

// The keys of one map of the plan: unknown and repeated keys are named.
class MapIn {
 public:
  // Checks a map once, at construction, and keeps the entries that passed; readers then look up
  // only the keys they know. An empty value counts as a map without keys. A value of another type
  // is reported and leaves entries empty, so a caller can go on without looking at ok. The entries
  // point into node, which must stay alive as long as this object.
  MapIn(const Ctx& ctx, const InNode& node, const InMark& at, const std::string& what,
        const std::vector<std::string>& allowed)
      : mark(mark_of(node, at)) {
    if (node.IsNull()) return;
    if (!node.IsMap()) {
      ctx.error(mark, what + ": keys and values expected");
      ok = false;
      return;
    }
    for (size_t i = 0; i + 1 < node.items.size(); i += 2) {
      const InNode& key_node = node.items[i];
      // A key that is itself a list or map is treated as the empty key, which then fails the check
      // against the allowed keys.
      std::string key = key_node.IsScalar() ? key_node.Scalar() : "";
      InMark key_mark = mark_of(key_node, mark);
      // Only accepted keys are in entries, so the first of two equal keys wins and the second is
      // reported; an unknown key written twice is reported as unknown both times.
      if (find(key)) {
        ctx.error(key_mark, what + ": " + quoted(key) + " is given twice");
        continue;
      }
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        ctx.error(key_mark, "unknown key " + quoted(key) + " in " + what);
        continue;
      }
      entries.push_back({key, key_mark, &node.items[i + 1]});
    }
  }
  // The pointer goes into entries and holds as long as this map does, since nothing is added after
  // construction. Null means the plan does not give the key, or gave it wrongly.
  const Entry* find(const std::string& key) const {
    for (const Entry& e : entries)
      if (e.key == key) return &e;
    return nullptr;
  }
  bool ok = true;
  InMark mark;
  std::vector<Entry> entries;
};

// A single value as text ("none" for an empty one).
bool scalar_text(const Ctx& ctx, const Entry& e, std::string* text, bool* is_null = nullptr) {
  // Since an empty value and the written word none both come out as "none", a caller that must
  // tell them apart, such as read_name, asks for is_null.
  if (is_null) *is_null = e.value->IsNull();
  if (e.value->IsNull()) {
    *text = "none";
    return true;
  }
  if (!e.value->IsScalar()) {
    ctx.error(e.at(), e.key + ": a single value expected");
    return false;
  }
  *text = e.value->Scalar();
  return true;
}

// Leaves out the fields the model does not have, so MapIn reports them as unknown keys instead of
// passing over them silently.
std::vector<std::string> keys_of(const Field* fields, int count, int model) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i)
    if (applies(fields[i], model)) keys.push_back(fields[i].key);
  return keys;
}

// Reads the fields of `map` into `bytes`.
void read_fields(const Ctx& ctx, const MapIn& map, const Field* fields, int count, uint8_t* bytes) {
  for (int i = 0; i < count; ++i) {
    const Field& f = fields[i];
    if (!applies(f, ctx.model)) continue;
    // A field the plan does not give keeps the bits already in bytes. This is what lets a partial
    // plan change an existing image: the rest of that section stays as it was. A wrong value is
    // reported and skipped, and the loop goes on so that the problems of the other fields show in
    // the same run.
    const Entry* e = map.find(f.key);
    std::string text, why;
    if (!e || !scalar_text(ctx, *e, &text)) continue;
    int value;
    if (!parse_field(f, text, ctx.model, &value, &why))
      ctx.error(e->at(), std::string(f.key) + ": " + why);
    else
      set_field_value(f, bytes, value);
  }
}

// Reads a whole number from lo to hi, both ends included. On false the problem is already reported
// and value is untouched, so callers must not use it. An empty value arrives as "none" and is
// refused as no number.
bool read_number(const Ctx& ctx, const Entry& e, int lo, int hi, int* value) {
  std::string text;
  long n;
  if (!scalar_text(ctx, e, &text)) return false;
  if (!parse_int(text, &n)) {
    ctx.error(e.at(), e.key + ": a number (" + std::to_string(lo) + "-" + std::to_string(hi) + ") expected, not " +
                          quoted(text));
    return false;
  }
  if (n < lo || n > hi) {
    ctx.error(e.at(), e.key + ": " + text + " is out of range (" + std::to_string(lo) + "-" + std::to_string(hi) + ")");
    return false;
  }
  *value = static_cast<int>(n);
  return true;
}

// Takes just the lower-case words true and false; an empty value is refused too, since it arrives
// as "none". As in read_number, value is set only on success.
bool read_bool(const Ctx& ctx, const Entry& e, bool* value) {
  std::string text;
  if (!scalar_text(ctx, e, &text)) return false;
  if (text != "true" && text != "false") {
    ctx.error(e.at(), e.key + ": true or false expected, not " + quoted(text));
    return false;
  }
  *value = text == "true";
  return true;
}

// The raw entries of a map: "OFFSET: HEX HEX ...", each byte inside [from, to) and allowed by `allowed`.
struct RawBytes {
  // Offset of the first byte, counted from the start of the record or header that the entries
  // belong to.
  int at;
  std::vector<uint8_t> bytes;
};
// Turns each entry into an offset and its bytes. For example "0x10: 01 FF" gives offset 16 with
// the bytes 1 and 255. An entry is taken whole or reported and dropped, so what comes back fits
// inside size and can go to put_raw unchecked. A missing key gives an empty list.
std::vector<RawBytes> read_raw(const Ctx& ctx, const Entry* e, int size, bool (*allowed)(int), const char* where) {
  std::vector<RawBytes> out;
  if (!e) return out;
  if (!e->value->IsSequence()) {
    ctx.error(e->at(), "raw: a list of \"OFFSET: HEX ...\" entries expected");
    return out;
  }
  for (const InNode& item : e->value->items) {
    InMark at = mark_of(item, e->at());
    // An entry has to be quoted in the plan: without quotes YAML reads the colon and space as a
    // key with a value, the item is no scalar, and the empty text fails below.
    std::string text = item.IsScalar() ? item.Scalar() : "";
    size_t colon = text.find(':');
    char* end = nullptr;
    std::string offset_text = colon == std::string::npos ? "" : text.substr(0, colon);
    // Base 0 lets the prefix decide: 0x means hexadecimal, a leading 0 octal, anything else
    // decimal. So 0x12 is 18, 012 is 10 and 12 is 12. The end pointer must reach the end of the
    // text, which refuses trailing characters.
    long offset = colon == std::string::npos ? -1 : std::strtol(offset_text.c_str(), &end, 0);
    RawBytes raw;
    raw.at = static_cast<int>(offset);
    bool good = colon != std::string::npos && end && *end == 0 && colon > 0;
    std::string hex = good ? text.substr(colon + 1) : "";
    // Spaces may stand between bytes but not within one: "01FF" and "01 FF" are both two bytes,
    // while "1 FF" fails because its first digit has no partner.
    for (size_t i = 0; good && i < hex.size();) {
      if (hex[i] == ' ') {
        ++i;
        continue;
      }
      if (i + 1 >= hex.size() || !std::isxdigit(static_cast<unsigned char>(hex[i])) ||
          !std::isxdigit(static_cast<unsigned char>(hex[i + 1]))) {
        good = false;
        break;
      }
      raw.bytes.push_back(static_cast<uint8_t>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
      i += 2;
    }
    if (!good || raw.bytes.empty()) {
      ctx.error(at, "raw: " + quoted(text) + " is no \"OFFSET: HEX ...\" entry");
      continue;
    }
    // Each byte is tested, not just the first, because an entry may begin in an allowed range and
    // run on into bytes that raw must not touch.
    bool inside = true;
    for (size_t i = 0; i < raw.bytes.size(); ++i)
      inside = inside && raw.at + static_cast<int>(i) < size && allowed(raw.at + static_cast<int>(i));
    if (offset < 0 || !inside) {
      ctx.error(at, std::string("raw: ") + quoted(text) + " lies outside the bytes " + where);
      continue;
    }
    out.push_back(raw);
  }
  return out;
}
// Copies without checking, so the entries must come from read_raw with the size of this same
// target. Where two entries overlap, the later one wins.
void put_raw(const std::vector<RawBytes>& raw, uint8_t* bytes) {
  for (const RawBytes& r : raw) std::memcpy(bytes + r.at, r.bytes.data(), r.bytes.size());
}

// The two ranges leave a gap for the password, so raw cannot set it; it goes through the
// "password" key. Bytes before the first range are refused as well. The text handed to read_raw in
// import_root spells out these ranges and has to change with them.
bool header_raw_byte(int k) {
  return (k >= tot_tel_at && k < radio_password_at) || (k >= password_end_at && k < header_size);
}
bool any_byte(int) { return true; }
// For group records, whose byte 0 raw may not write.
bool not_first_byte(int k) { return k > 0; }

// The working state kept while a plan is built in the working image, and given back afterwards.
struct KeepWorkingState {
  // The members set here and the two arrays filled in the constructor are together what gets
  // restored. If import comes to change another global of the working state, it has to be saved
  // here too, or the change would outlast the import.
  uint8_t image[image_size];
  uint8_t model = model_type, band = band_index;
  uint16_t free_bytes = free_area_count;
  char source_name[file_name_size];
  KeepWorkingState() {
    std::memcpy(image, radio_image, image_size);
    std::memcpy(source_name, source_file_name, file_name_size);
  }
  // Runs on every way out of import_root, success and early returns alike, so the caller's working
  // image comes back even when the plan is refused halfway.
  ~KeepWorkingState() {
    std::memcpy(radio_image, image, image_size);
    std::memcpy(source_file_name, source_name, file_name_size);
    model_type = model;
    band_index = band;
    free_area_count = free_bytes;
  }
};

// A numbered list item found by read_numbered. Number 0 marks an item whose number was missing
// from the range or repeated; it has been reported, so such an item is read for its other problems
// but not built. The node belongs to the plan's tree.
struct ItemIn {
  int number;   // 1-based
  const InNode* node;
  InMark mark;
};
// One system of the plan as import_root gathers it before anything is built. Its n counts from 0
// while the plan counts from 1. A true groups_given tells an empty "Groups" list apart from no
// such key, which matters for the group count at building.
struct SystemIn {
  int n = -1;   // 0-based
  SystemFormat format = format_not_used;
  const InNode* node;
  InMark mark;
  std::vector<ItemIn> repeaters;
  std::vector<ItemIn> groups;
  bool groups_given = false;
};

// The keys read_system accepts for a trunking system. "System No.", "Format", "Repeaters" and
// "Groups" have been read by import_root by then and stand here only so that they are not reported
// as unknown. A new key needs an entry here as well as code that reads it, otherwise it would be
// accepted and do nothing.
const std::vector<std::string> system_keys_trunking = {
    "System No.", "Format",        "System Name",  "System Lockout",   "Scan List", "Scan Weight",
    "Auto TEL Search", "TA Busy Ch LO", "Fix ID", "Block ID's", "System Scan List", "Area Code",
    "Home Repeater", "Repeaters", "Groups", "raw"};
const std::vector<std::string> system_keys_conventional = {
    "System No.", "Format", "System Name", "System Lockout", "Scan List", "Auto Telephone", "System Scan List",
    "Groups", "raw"};

// The numbered items of a list ("No", "Grp", "No."): each once, in range.
std::vector<ItemIn> read_numbered(const Ctx& ctx, const Entry& e, const char* id_key, int highest, const char* what) {
  std::vector<ItemIn> items;
  if (e.value->IsNull()) return items;
  if (!e.value->IsSequence()) {
    ctx.error(e.at(), e.key + ": a list expected");
    return items;
  }
  // Keeps the line of the first use, so the message for a repeat can point back to it.
  std::map<int, int> seen;   // number -> line
  for (const InNode& item : e.value->items) {
    InMark at = mark_of(item, e.at());
    if (!item.IsMap()) {
      ctx.error(at, std::string(what) + ": keys and values expected");
      continue;
    }
    const InNode* id = item.find(id_key);
    // Without a number key the item is dropped with one message; the items with a wrong number
    // below are kept instead.
    if (!id) {
      ctx.error(at, std::string("a ") + what + " needs its " + quoted(id_key));
      continue;
    }
    Entry id_entry{id_key, at, id};
    int number;
    // An item whose number is wrong is still read through (number 0), so that its other problems show too.
    if (!read_number(ctx, id_entry, 1, highest, &number)) {
      items.push_back({0, &item, at});
      continue;
    }
    if (seen.count(number)) {
      ctx.error(mark_of(*id, at), std::string(what) + " " + std::to_string(number) + " is listed twice (first on line " +
                                     std::to_string(seen[number]) + ")");
      items.push_back({0, &item, at});
      continue;
    }
    seen[number] = at.line + 1;
    items.push_back({number, &item, at});
  }
  return items;
}

// Changes only the bits under mask in a little-endian word and leaves the others. With 0x8123
// stored, mask 0x7FFF and bits 0x0456, the top bit stays and the word becomes 0x8456. This keeps
// flags that share a word with a frequency.
void set_word_bits(uint8_t* bytes, int at, uint16_t mask, uint16_t bits) {
  write_le_word(bytes + at, static_cast<uint16_t>((read_le_word(bytes + at) & ~mask) | (bits & mask)));
}

// FCC channel and -12.5 of an item (test frequency or repeater): the channel word, or false.
bool read_channel(const Ctx& ctx, const MapIn& map, uint16_t* word, bool* given) {
  const Entry* fcc = map.find("FCC");
  const Entry* shift = map.find("-12.5");
  bool shifted = false;
  // The shift is read before the channel so that a bad "-12.5" is reported even when there is no
  // "FCC" beside it.
  if (shift && !read_bool(ctx, *shift, &shifted)) return false;
  *given = fcc != nullptr;
  if (!fcc) {
    if (shifted) ctx.error(shift->at(), "-12.5: a -12.5 kHz shift needs an FCC channel");
    return false;
  }
  std::string text, why;
  if (!scalar_text(ctx, *fcc, &text)) return false;
  if (text == "none") {
    *word = frequency_none;
    return true;
  }
  long channel;
  if (!parse_int(text, &channel)) {
    ctx.error(fcc->at(), "FCC: a channel number expected, not " + quoted(text));
    return false;
  }
  // The channel is first tried without the shift, so that a wrong channel is blamed on "FCC". The
  // second call overwrites the word with the shifted one, and if only that fails the problem
  // belongs to "-12.5".
  if (!channel_word(ctx.model, static_cast<int>(channel), false, word, &why)) {
    ctx.error(fcc->at(), "FCC: " + why);
    return false;
  }
  if (shifted && !channel_word(ctx.model, static_cast<int>(channel), true, word, &why)) {
    ctx.error(shift->at(), "-12.5: " + why);
    return false;
  }
  return true;
}

// Receive or Transmit of a 400 MHz item: steps and raster flag; false when not given or wrong.
bool read_frequency(const Ctx& ctx, const MapIn& map, const char* key, uint16_t* steps, bool* raster) {
  const Entry* e = map.find(key);
  std::string text, why;
  // A missing key and a wrong value both give false, and callers then leave the stored frequency
  // as it is; only the wrong value leaves a problem behind.
  if (!e || !scalar_text(ctx, *e, &text)) return false;
  if (text == "none") {
    *steps = frequency_none;
    *raster = true;
    return true;
  }
  if (!parse_frequency(text, ctx.model, steps, raster, &why)) {
    ctx.error(e->at(), std::string(key) + ": " + why);
    return false;
  }
  return true;
}

// The keys that give a frequency pair: the FCC channel on the 800/900 MHz models ("-12.5" too on the 800),
// receive and transmit on the 400 MHz model.
void add_frequency_keys(int model, std::vector<std::string>* keys) {
  // Keys that do not fit the model are not added, so MapIn names them as unknown: "Receive" on an
  // FCC model, for instance, or "-12.5" on an FCC model other than the 800.
  if (has_fcc_channels(model)) {
    keys->push_back("FCC");
    if (model == model_800) keys->push_back("-12.5");
  } else {
    keys->insert(keys->end(), {"Receive", "Transmit"});
  }
}

// Fills the slots the plan lists. import_root has emptied all slots beforehand, so a slot left out
// of the list stays empty.
void read_test_frequencies(const Ctx& ctx, const Entry& e) {
  std::vector<ItemIn> items = read_numbered(ctx, e, "No.", test_frequency_slots, "test frequency");
  for (const ItemIn& item : items) {
    std::vector<std::string> keys = {"No."};
    add_frequency_keys(ctx.model, &keys);
    MapIn map(ctx, *item.node, item.mark, "test frequency " + std::to_string(item.number), keys);
    uint8_t unnumbered[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // A slot is four bytes, the receive word and then the transmit word, so number 3 begins 8
    // bytes into the table. An item with number 0 has no slot and is read into a local one, which
    // keeps the pointer from going below the table.
    uint8_t* slot = item.number > 0 ? radio_image + test_frequency_at + 4 * (item.number - 1) : unnumbered;
    if (has_fcc_channels(ctx.model)) {
      uint16_t word;
      bool given;
      if (!read_channel(ctx, map, &word, &given)) continue;
      // One channel gives both words of the slot; only the frequency bits are replaced.
      set_word_bits(slot, 0, frequency_value_bits, word);
      set_word_bits(slot, 2, frequency_value_bits, word);
      continue;
    }
    // Receive and transmit are independent here: if one is missing or wrong, the other is still
    // read. The raster flag is the top bit above the 15-bit step count, so 0x1234 steps with the
    // 12.5 kHz raster are stored as 0x9234.
    for (int which = 0; which < 2; ++which) {
      uint16_t steps;
      bool raster;
      if (read_frequency(ctx, map, which ? "Transmit" : "Receive", &steps, &raster))
        write_le_word(slot + 2 * which, static_cast<uint16_t>(steps | (raster ? 0x8000 : 0)));
    }
  }
}

// An empty value means an erased name, while the written word none is taken as a name of four
// letters; that is why is_null is asked for.
void read_name(const Ctx& ctx, const MapIn& map, const char* key, uint8_t* bytes) {
  const Entry* e = map.find(key);
  std::string text, why;
  bool is_null;
  if (!e || !scalar_text(ctx, *e, &text, &is_null)) return;
  if (!parse_name(is_null ? "" : text, bytes, &why)) ctx.error(e->at(), std::string(key) + ": " + why);
}

// Fills one repeater entry at r. The raw bytes go in first and the named keys over them, so a
// named key wins where both touch the same bits. The two raw_ flags remember which bytes raw gave,
// for the places where this function would otherwise fill in a value by itself.
void read_repeater(const Ctx& ctx, const ItemIn& item, uint8_t* r) {
  std::vector<std::string> keys = {"No", "TEL", "raw"};
  add_frequency_keys(ctx.model, &keys);
  MapIn map(ctx, *item.node, item.mark, "repeater " + std::to_string(item.number), keys);
  std::vector<RawBytes> raw = read_raw(ctx, map.find("raw"), repeater_entry_size, any_byte, "of a repeater entry (0-4)");
  put_raw(raw, r);
  bool raw_number_byte = false, raw_transmit = false;
  for (const RawBytes& b : raw)
    for (int k = b.at; k < b.at + static_cast<int>(b.bytes.size()); ++k) {
      raw_number_byte = raw_number_byte || k == repeater_number_at;
      raw_transmit = raw_transmit || k == repeater_tx_at || k == repeater_tx_at + 1;
    }
  // Written after raw, so the number in the entry is the one from "No" whatever raw says. The
  // other bits of that byte are kept.
  r[repeater_number_at] = static_cast<uint8_t>((r[repeater_number_at] & ~repeater_number_bits) | item.number);
  if (has_fcc_channels(ctx.model)) {
    uint16_t word;
    bool given;
    if (read_channel(ctx, map, &word, &given)) {
      // The transmit word takes the channel and the raster flags go, as on the screen; unless raw gives them.
      set_word_bits(r, repeater_rx_at, frequency_value_bits, word);
      if (!raw_transmit) set_word_bits(r, repeater_tx_at, frequency_value_bits, word);
      // No raster flags on the FCC radios, as the screen clears them; unless raw gives that byte.
      if (!raw_number_byte) r[repeater_number_at] &= repeater_number_bits;
    }
  } else {
    for (int which = 0; which < 2; ++which) {
      uint16_t steps;
      bool raster;
      if (!read_frequency(ctx, map, which ? "Transmit" : "Receive", &steps, &raster)) continue;
      // The step count goes into its own word, but both raster flags share the byte with the
      // repeater number, so each is set or cleared alone.
      set_word_bits(r, which ? repeater_tx_at : repeater_rx_at, frequency_value_bits, steps);
      uint8_t bit = which ? repeater_tx_raster_bit : repeater_rx_raster_bit;
      r[repeater_number_at] = static_cast<uint8_t>(raster ? r[repeater_number_at] | bit : r[repeater_number_at] & ~bit);
    }
  }
  // The TEL bit shares the receive word with the frequency, so it is written as a masked field
  // that leaves the frequency bits alone.
  Field tel = {.key = "TEL", .at = repeater_rx_at, .width = 2, .mask = repeater_tel_bit, .kind = Kind::yes_no};
  read_fields(ctx, map, &tel, 1, r);
}

// Fills one group record at g: raw bytes first, then the columns in the order the plan gives them,
// then the shift. The allowed keys come from group_columns and depend on the model and the kind of
// system.
void read_group(const Ctx& ctx, const ItemIn& item, bool trunking, uint8_t* g) {
  std::vector<std::string> keys = group_columns(ctx.model, trunking);
  keys.push_back("raw");
  MapIn map(ctx, *item.node, item.mark, "group " + std::to_string(item.number), keys);
  int size = trunking ? trunking_group_size : conventional_group_size;
  put_raw(read_raw(ctx, map.find("raw"), size, not_first_byte, trunking ? "of a group record (1-12)" : "of a group record (1-18)"),
          g);
  for (const Entry& e : map.entries) {
    if (e.key == "Grp" || e.key == "raw" || e.key == "-12.5") continue;
    std::string text, why;
    bool is_null;
    if (!scalar_text(ctx, e, &text, &is_null)) continue;
    if (!apply_group_value(g, ctx.model, trunking, e.key, text, is_null, &why)) ctx.error(e.at(), e.key + ": " + why);
  }
  // The shift works on the record as it stands, so it waits until the other columns are in,
  // wherever "-12.5" stands in the item.
  if (const Entry* shift = map.find("-12.5")) {
    bool shifted;
    std::string why;
    if (read_bool(ctx, *shift, &shifted) && !apply_group_shift(g, ctx.model, shifted, &why))
      ctx.error(shift->at(), "-12.5: " + why);
  }
}

void read_scan_list(const Ctx& ctx, const Entry& e, const bool* used, uint8_t* list) {
  if (!e.value->IsSequence()) {
    ctx.error(e.at(), "System Scan List: a list of system numbers expected");
    return;
  }
  // Reading and writing are separate passes: the list is first gathered and checked, then the bits
  // are written, so systems the plan leaves out are taken off the list as well.
  bool listed[system_slots] = {};
  for (const InNode& item : e.value->items) {
    Entry number_entry{"System Scan List", mark_of(item, e.at()), &item};
    int number;
    if (!read_number(ctx, number_entry, 1, system_slots, &number)) continue;
    if (listed[number - 1])
      ctx.error(number_entry.at(), "System Scan List: system " + std::to_string(number) + " is listed twice");
    else if (!used[number - 1])
      ctx.error(number_entry.at(), "System Scan List: system " + std::to_string(number) + " is not used");
    listed[number - 1] = true;
  }
  for (int m = 0; m < system_slots; ++m) {
    // A clear bit means the system is on the list. System 11 is m = 10, so its bit is 0x04 of byte
    // 1. Bits of systems that are not used are left as they are.
    if (!used[m]) continue;
    uint8_t bit = static_cast<uint8_t>(1 << (m % 8));
    list[m / 8] = static_cast<uint8_t>(listed[m] ? list[m / 8] & ~bit : list[m / 8] | bit);
  }
}

// The fields of one system, into its record at `rec` (image offset; a scratch record when the plan is only
// read through).
void read_system(const Ctx& ctx, const SystemIn& s, const bool* used, bool build) {
  bool trunking = s.format == format_trunking;
  MapIn map(ctx, *s.node, s.mark, "system " + std::to_string(s.n + 1),
            trunking ? system_keys_trunking : system_keys_conventional);
  // Receives the fields when nothing is built, so that the same code finds the problems without
  // touching the image. It is sized for the trunking record, the longer of the two, and serves
  // both formats.
  uint8_t scratch[trunking_record_size + repeater_entry_size];
  std::memset(scratch, blank_byte, sizeof scratch);
  int rec_at = build ? readable_record(s.n) : -1;
  uint8_t* rec = rec_at >= 0 ? radio_image + rec_at : scratch;
  int record_size = trunking ? trunking_record_size : conventional_record_size;
  put_raw(read_raw(ctx, map.find("raw"), record_size, any_byte, trunking ? "of a trunking record (0-24)" : "of a conventional record (0-13)"),
          rec);
  // Put right after raw, so that raw bytes cannot make the record contradict the "Format" of the
  // plan.
  rec[0] = static_cast<uint8_t>(trunking ? rec[0] | system_trunking_bit : rec[0] & ~system_trunking_bit);
  // The repeater count follows the entries; without any it is 0, or 255 (erased) as raw may say.
  if (trunking && (!s.repeaters.empty() || rec[repeater_count_at] != 255))
    rec[repeater_count_at] = static_cast<uint8_t>(s.repeaters.size());

  read_name(ctx, map, "System Name", rec + (trunking ? trk_system_name_at : conv_system_name_at));
  if (const Entry* e = map.find("System Lockout")) {
    bool yes;
    // The lockout is kept in the system table and not in the record, so there is no scratch place
    // for it: the value is checked either way and written only when building. Yes is stored as a
    // clear bit.
    if (read_bool(ctx, *e, &yes) && build) {
      uint16_t word = get_word(system_table_at + 2 * s.n);
      set_word(system_table_at + 2 * s.n, static_cast<uint16_t>(yes ? word & ~table_lockout_bit : word | table_lockout_bit));
    }
  }
  const Field scan_list = {.key = "Scan List", .at = 0, .width = 2, .mask = system_scan_list_bit, .kind = Kind::yes_no};
  read_fields(ctx, map, &scan_list, 1, rec);
  if (const Entry* e = map.find("System Scan List"))
    read_scan_list(ctx, *e, used, rec + (trunking ? trk_scan_list_at : conv_scan_list_at));
  if (!trunking) {
    read_fields(ctx, map, conventional_system_field_table, conventional_system_field_table_count, rec);
  } else {
    read_fields(ctx, map, trunking_system_field_table, trunking_system_field_table_count, rec);
    if (const Entry* e = map.find("Fix ID")) {
      MapIn fix(ctx, *e->value, e->at(), "Fix ID", {"1st", "2nd"});
      // Each column is a map of its own, and its four fields point into the system record, so a
      // column that is left out keeps its bytes.
      for (int c = 0; c < 2; ++c)
        if (const Entry* column = fix.find(fix_id_column_names[c])) {
          MapIn values(ctx, *column->value, column->at(), std::string("Fix ID ") + fix_id_column_names[c],
                       {"ID", "Call Indicator", "Horn Alert", "Opt Signalling"});
          read_fields(ctx, values, fix_id_field_table[c], 4, rec);
        }
    }
    if (const Entry* e = map.find("Block ID's")) {
      MapIn blocks(ctx, *e->value, e->at(), "Block ID's", {"Telephone", "TX Inhibit", "Decode"});
      for (int b = 0; b < 3; ++b)
        if (const Entry* block = blocks.find(block_id_names[b])) {
          MapIn values(ctx, *block->value, block->at(), block_id_names[b], {"Start", "Stop"});
          Field both[2] = {block_id_field(b, 0), block_id_field(b, 1)};
          read_fields(ctx, values, both, 2, rec);
        }
    }
  }
  // Repeaters and groups, each into its record.
  int item = rec_at >= 0 ? rec_at : -1;
  (void)item;
  // Empty for a conventional system, since import_root gathers repeaters only for trunking ones.
  for (const ItemIn& r : s.repeaters) {
    // The address calls give radio addresses, and subtracting the base turns them into image
    // offsets. A result inside the header is no place for an entry, so anything below header_size
    // goes to the local copy.
    int at = build ? repeater_address(s.n, r.number - 1) - image_address_base : -1;
    uint8_t one[repeater_entry_size];
    std::memset(one, blank_byte, sizeof one);
    read_repeater(ctx, r, at >= header_size ? radio_image + at : one);
  }
  for (const ItemIn& g : s.groups) {
    int at = build ? group_address(s.n, g.number - 1) - image_address_base : -1;
    // Sized for the conventional group, the longer of the two records, because the same buffer
    // serves trunking groups too.
    uint8_t one[conventional_group_size];
    std::memset(one, blank_byte, sizeof one);
    read_group(ctx, g, trunking, at >= header_size ? radio_image + at : one);
  }
}

// Must agree with what building takes from the free area, as import_root judges from it whether
// the plan fits. By the record lengths in the raw messages, a trunking system with 2 repeaters and
// 10 groups takes 25 + 5 x 2 + 13 x 10 = 165 bytes.
int record_bytes(SystemFormat format, int repeaters, int groups) {
  if (format == format_trunking) return trunking_record_size + repeater_entry_size * repeaters + trunking_group_size * groups;
  if (format == format_conventional) return conventional_record_size + conventional_group_size * groups;
  return 0;
}

}  // namespace

namespace {
bool import_root(const InNode* parsed, const std::string& yaml, const PlanTarget& given, uint8_t* image,
                 int* model, std::vector<PlanProblem>* problems);
}  // namespace

// True only when no problem was found; image and model are written just then and stay untouched
// otherwise. Problems are appended to the list, which may already hold others. The working image
// serves as a workplace in between, so nothing else may use it during the call.
bool import_plan(const std::string& yaml, const PlanTarget& given, uint8_t* image, int* model,
                 std::vector<PlanProblem>* problems) {
  return import_root(nullptr, yaml, given, image, model, problems);
}

// For a plan that is already in nodes. The parser is passed over, and the tree must stay alive and
// unchanged until the call returns.
bool import_plan_node(const InNode& root, const PlanTarget& given, uint8_t* image, int* model,
                      std::vector<PlanProblem>* problems) {
  return import_root(&root, std::string(), given, image, model, problems);
}

namespace {

// A plan given as text (parsed here) or as its nodes.
bool import_root(const InNode* parsed, const std::string& yaml, const PlanTarget& given, uint8_t* image,
                 int* model, std::vector<PlanProblem>* problems) {
  // The plan is built in the working image, which the target's bytes may lie in.
  uint8_t onto[image_size], password_bytes[radio_password_size];
  // The copies must be taken before the first write to the working image, or the target's bytes
  // could be overwritten while still needed. A null onto means that a new image is made from the
  // defaults.
  PlanTarget target = given;
  if (given.onto) target.onto = static_cast<uint8_t*>(std::memcpy(onto, given.onto, image_size));
  if (given.password)
    target.password = static_cast<uint8_t*>(std::memcpy(password_bytes, given.password, radio_password_size));
  Ctx ctx{problems};
  // Success is judged by growth from this count, so problems the caller already had in the list do
  // not count against this plan.
  size_t before = problems->size();
  KeepWorkingState keep;
  try {
    InNode loaded;
    if (!parsed) {
      try {
        std::istringstream in(yaml);
        YAML::Parser parser(in);
        NodeBuilder builder;
        // Reads just the first document of the text; anything after it is not looked at.
        parser.HandleNextDocument(builder);
        loaded = std::move(builder.root);
      } catch (const YAML::ParserException& e) {
        problems->push_back({e.mark.line + 1, e.mark.column + 1, e.msg});
        return false;
      }
    }
    const InNode& root = parsed ? *parsed : loaded;
    InMark top;
    top.line = 0;
    top.column = 0;
    if (!root.IsMap()) {
      ctx.error(top, "a plan holds keys and values (model, systems, ...)");
      return false;
    }
    // A source set's plan holds systems without a radio's image around them: it makes no data file.
    for (size_t i = 0; i + 1 < root.items.size(); i += 2)
      if (root.items[i].IsScalar() && root.items[i].Scalar() == source_set_key) {
        ctx.error(mark_of(root.items[i], top), std::string(source_set_key) +
                                                   ": this is the plan of a source file's systems, which import "
                                                   "does not read: export a data file for a plan to import");
        return false;
      }
    MapIn plan(ctx, root, top, "the plan",
               {"plan version", "model", "password", "feature options", "fixed call", "option signalling", "mode",
                "data", "embedded message", "test frequencies", "systems", "raw"});
    // A plan without this key is accepted; only a version that differs from the one read here is a
    // problem.
    if (const Entry* e = plan.find("plan version")) {
      std::string text;
      if (scalar_text(ctx, *e, &text) && text != std::to_string(plan_format_version))
        ctx.error(e->at(), "plan version " + text + " is not known (this qdxtool reads version " +
                               std::to_string(plan_format_version) + ")");
    }
    int plan_model = -1;
    if (const Entry* e = plan.find("model")) {
      std::string text;
      if (scalar_text(ctx, *e, &text)) {
        plan_model = plan_model_of(text);
        if (plan_model < 0)
          ctx.error(e->at(), "model: one of \"HX-320\", \"HX-310\", \"HX-210 F1\", \"HX-210 F2\", \"HX-210 F3\", "
                             "\"HX-210 Sp\" expected, not " + quoted(text));
        else if (target.onto && plan_model != target.onto_model)
          ctx.error(e->at(), std::string("model: the plan is for the ") + plan_model_name(plan_model) +
                                 ", the file holds data for the " + plan_model_name(target.onto_model));
      }
    } else if (!target.onto) {
      ctx.error(top, "the plan names no model (model: HX-310, ...)");
    }
    // With a target the target's model counts even if the plan names another. That mismatch is
    // already reported, and the rest of the plan is then checked against the data it would go
    // onto. Without a known model no field table can be chosen, so reading ends here.
    ctx.model = target.onto ? target.onto_model : plan_model;
    if (!is_known_model(ctx.model)) return false;

    // The image the plan is applied to.
    model_type = static_cast<uint8_t>(ctx.model);
    band_index = static_cast<uint8_t>(is_400_mhz(ctx.model) ? band_of_400_model(ctx.model) : 0);
    if (target.onto) {
      std::memcpy(radio_image, target.onto, image_size);
      // Works on the working image, so it has to follow the copy above; the count left from the
      // caller's image would be wrong for this one.
      free_area_count = static_cast<uint16_t>(free_area_bytes());
    } else {
      set_image_defaults();
      set_model_test_frequencies();
    }

    // The systems: numbers, formats, repeaters and groups, and whether they fit.
    std::vector<SystemIn> systems;
    // This pass only gathers and checks; nothing is built until the numbers and the total size are
    // known to be good.
    const Entry* systems_entry = plan.find("systems");
    if (systems_entry && !systems_entry->value->IsNull() && !systems_entry->value->IsSequence())
      ctx.error(systems_entry->at(), "systems: a list of systems expected");
    if (systems_entry && systems_entry->value->IsSequence()) {
      std::map<int, int> seen;
      for (const InNode& node : systems_entry->value->items) {
        SystemIn s;
        s.node = &node;
        s.mark = mark_of(node, systems_entry->at());
        if (!node.IsMap()) {
          ctx.error(s.mark, "system: keys and values expected");
          continue;
        }
        const InNode* number = node.find("System No.");
        const InNode* format = node.find("Format");
        if (!number) {
          ctx.error(s.mark, "a system needs its \"System No.\"");
          continue;
        }
        int n;
        if (!read_number(ctx, {"System No.", s.mark, number}, 1, system_slots, &n)) continue;
        if (seen.count(n)) {
          ctx.error(mark_of(*number, s.mark), "system " + std::to_string(n) + " is listed twice (first on line " +
                                                 std::to_string(seen[n]) + ")");
          // A repeated or unnumbered system is dropped here, so each number occurs at most once in
          // systems, and the sort and the slot loop below can rely on that.
          continue;
        }
        seen[n] = s.mark.line + 1;
        s.n = n - 1;
        std::string format_text = format && format->IsScalar() ? format->Scalar() : "";
        if (format_text == "Trunking") s.format = format_trunking;
        else if (format_text == "Conventional") s.format = format_conventional;
        else if (format_text == "Not Used") s.format = format_not_used;
        else {
          ctx.error(format ? mark_of(*format, s.mark) : s.mark,
                    "Format: \"Trunking\", \"Conventional\" or \"Not Used\" expected" +
                        (format ? ", not " + quoted(format_text) : std::string(" for system ") + std::to_string(n)));
          continue;
        }
        if (s.format == format_not_used) {
          // Made only for its checks: an unused system may carry no key beyond its number and
          // format.
          MapIn keys(ctx, node, s.mark, "system " + std::to_string(n), {"System No.", "Format"});
          systems.push_back(s);
          continue;
        }
        if (const InNode* r = node.find("Repeaters")) {
          if (s.format == format_conventional)
            ctx.error(mark_of(*r, s.mark), "Repeaters: a conventional system has no repeaters");
          else
            s.repeaters = read_numbered(ctx, {"Repeaters", s.mark, r}, "No", max_repeater_count, "repeater");
        }
        if (const InNode* g = node.find("Groups")) {
          s.groups_given = true;
          s.groups = read_numbered(ctx, {"Groups", s.mark, g}, "Grp", max_group_count, "group");
        }
        systems.push_back(s);
      }
    }
    // In ascending number (an order of indexes: a YAML node assigned over another changes the node itself).
    std::vector<size_t> order(systems.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return systems[a].n < systems[b].n; });
    bool used[system_slots];
    int needed = 0;
    // Looks at the image as it will be at the end: a system in the plan counts with its planned
    // size, any other with the size it has now. Kept systems are also marked as used, so a scan
    // list may name a system that the plan itself does not give.
    for (int n = 0; n < system_slots; ++n) {
      const SystemIn* s = nullptr;
      for (const SystemIn& candidate : systems)
        if (candidate.n == n) s = &candidate;
      SystemFormat format = s ? s->format : system_format(n);
      used[n] = format != format_not_used;
      needed += s ? record_bytes(s->format, static_cast<int>(s->repeaters.size()), static_cast<int>(s->groups.size()))
                  : system_size(n);
    }
    if (needed > free_area_size)
      ctx.error(systems_entry ? systems_entry->key_mark : top,
                "the plan needs " + std::to_string(needed) + " bytes of the " + std::to_string(free_area_size) +
                    " the radio holds");
    // Decided once, from the structure alone. When false, the plan is still read to the end so
    // that all its problems come out together, but systems go to scratch records. When true, no
    // item has number 0, which add_repeater and add_group below depend on.
    bool build = problems->size() == before;

    // The header: test frequencies cleared where the plan gives them, the raw bytes, then the fields.
    const Entry* tests = plan.find("test frequencies");
    // Giving the key replaces the whole set, both words of each slot, so an empty "test
    // frequencies" clears them all. Without the key the image keeps what it has.
    if (tests)
      for (int k = 0; k < 2 * test_frequency_slots; ++k) {
        int at = test_frequency_at + 2 * k;
        if (has_fcc_channels(ctx.model))
          set_frequency_bits(at, frequency_none);
        else
          set_word(at, 0xFFFF);
      }
    // Comes before the named sections, so that a named field wins over raw where both reach the
    // same byte.
    put_raw(read_raw(ctx, plan.find("raw"), header_size, header_raw_byte,
                     "the plan leaves to raw (0x061-0x06F, 0x07A-0x0FF)"),
            radio_image);
    for (const HeaderSection& section : header_section_table()) {
      const Entry* e = plan.find(section.key);
      if (!e) continue;
      MapIn map(ctx, *e->value, e->at(), section.key, keys_of(section.fields, section.count, ctx.model));
      read_fields(ctx, map, section.fields, section.count, radio_image);
    }
    if (const Entry* e = plan.find("embedded message")) {
      MapIn map(ctx, *e->value, e->at(), "embedded message", {"line 1", "line 2"});
      for (int line = 0; line < 2; ++line) {
        const Entry* text_entry = map.find(line ? "line 2" : "line 1");
        std::string text;
        bool is_null;
        if (!text_entry || !scalar_text(ctx, *text_entry, &text, &is_null)) continue;
        if (is_null) text.clear();
        bool printable = true;
        // Only the characters from space (32) to tilde (126) pass. Bytes of accented letters in
        // UTF-8 fall outside this range, whether char is signed or not.
        for (char c : text) printable = printable && c >= 32 && c <= 126;
        if (text.size() > static_cast<size_t>(message_line_size))
          ctx.error(text_entry->at(), text_entry->key + ": longer than 32 characters");
        else if (!printable)
          ctx.error(text_entry->at(), text_entry->key + ": a character the radio cannot show");
        else {
          // Filled with zeros first, so "HELLO" is followed by 27 zero bytes. A text of the full
          // 32 characters leaves no zero at the end, so this is a fixed-size field and not a C
          // string.
          char line_text[message_line_size] = {};
          std::memcpy(line_text, text.data(), text.size());
          set_message_line(line, line_text);
        }
      }
    }
    if (tests) read_test_frequencies(ctx, *tests);
    const Entry* password = plan.find("password");
    // Without the key the target decides: a password given outright counts as "set", an existing
    // image keeps its bytes (the empty text), and a new image gets "not set". With
    // password_if_set, a supplied password is used only if the plan itself says "set", and it does
    // not clash with "not set".
    std::string password_text =
        password ? "" : (target.password && !target.password_if_set ? "set" : (target.onto ? "" : "not set"));
    // If the value is no scalar, password_text stays empty, so the bytes are left alone and no
    // second message follows.
    if (password) scalar_text(ctx, *password, &password_text);
    InMark password_at = password ? password->at() : top;
    if (password_text == "set") {
      if (!target.password)
        ctx.error(password_at, "password: the plan says the radio has a password: give it with --password-file FILE");
      else
        std::memcpy(radio_image + radio_password_at, target.password, radio_password_size);
    } else if (password_text == "not set") {
      if (target.password && !target.password_if_set)
        ctx.error(password_at, "password: the plan says the radio has no password, but a password file is given");
      else
        std::memset(radio_image + radio_password_at, blank_byte, radio_password_size);
    } else if (!password_text.empty()) {
      ctx.error(password_at, "password: \"set\" or \"not set\" expected, not " + quoted(password_text));
    }

    // The systems, each rebuilt whole through the storage operations.
    for (size_t index : order) {
      const SystemIn& s = systems[index];
      if (build) {
        // Taking the old system away first means that nothing of it survives: a system named in
        // the plan is replaced, not merged. For "Not Used" this is already the whole job.
        set_system_format(s.n, format_not_used);
        if (s.format != format_not_used) {
          set_system_format(s.n, s.format);
          if (s.format == format_trunking) init_trunking_system(s.n);
          for (const ItemIn& r : s.repeaters) add_repeater(s.n, r.number - 1);
          for (const ItemIn& g : s.groups) add_group(s.n, g.number - 1);   // numbers all good when built
          // A count of 255 stands for one never set. A plan that gives "Groups", even as an empty
          // list, asks for a real count of 0; without the key the 255 stays.
          if (s.groups_given && get_byte(group_count_at + s.n) == 255) set_byte(group_count_at + s.n, 0);
        }
      }
      // Runs after the repeaters and groups are added, because it looks up their addresses to fill
      // them in. It also runs when nothing is built, for its messages.
      if (s.format != format_not_used) read_system(ctx, s, used, build);
    }
    count_systems();

    // The data group names a programmed group, or none.
    if (const Entry* e = plan.find("data")) {
      bool names = e->value->find("System") || e->value->find("Group");
      // Read back from the image, so a plan that gives only one of the two is checked together
      // with the value the image already had. This has to wait until the systems are built, as
      // group_exists looks at the finished ones. Both bytes count from 1 with 255 for none: system
      // 3, group 5 is asked for as (2, 4).
      int system = get_byte(data_system_at), group = get_byte(data_group_at);
      if (build && names && problems->size() == before) {
        if ((system == 255) != (group == 255))
          ctx.error(e->at(), "data: give both System and Group, or none of them");
        else if (system != 255 && !group_exists(system - 1, group - 1))
          ctx.error(e->at(), "data: system " + std::to_string(system) + " has no group " + std::to_string(group) +
                                 " (the data group must be a programmed group)");
      }
    }
  } catch (const YAML::Exception& e) {
    // Adding the problem is enough to make the import fail, as the count below has then grown.
    problems->push_back({e.mark.line + 1, e.mark.column + 1, e.msg});
  }
  if (problems->size() != before) {
    // In the order of the text.
    std::stable_sort(problems->begin() + static_cast<long>(before), problems->end(),
                     [](const PlanProblem& a, const PlanProblem& b) {
                       // The readers find problems section by section, not from top to bottom. The
                       // sort covers only the problems added here and is stable, so several at one
                       // place keep the order in which they were found.
                       return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    return false;
  }
  // Has to happen before the function returns, because the destructor of keep then puts the
  // caller's old image back over the built one.
  std::memcpy(image, radio_image, image_size);
  *model = ctx.model;
  return true;
}

}  // namespace
