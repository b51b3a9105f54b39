// How the desk was started: what its arguments ask of it, set once before
// the session begins. With none, the desk is as its attendant always knew it.
#pragma once

namespace labdesk {

struct Settings {
  // Each bill is appended to the data file before it is printed, so that
  // a bill never waits for a choice 7 that may not come (--save-bills).
  bool save_bills = false;
  // The stays of the data file with no saved bill are loaded into the table
  // before the menu (--resume).
  bool resume = false;
};

extern Settings settings;

}  // namespace labdesk
