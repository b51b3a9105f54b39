// What each mode of labdesk-records renders once its files are read: each
// a function of what was read, named in the options' table beside the
// mode's option (options.cc), so that a mode is one row there.
#pragma once

#include <string>
#include <vector>

#include "console/streams.h"
#include "records_tool/account/account.h"
#include "records_tool/options.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/workbook_place.h"

namespace labdesk::records_tool {

// What the renderings at the end are given: the files read, and for what
// needs attention, those and then the files left out, by label and by name.
struct Finish {
  Output& out;
  const Options& options;
  Texts& texts;
  const Files& files;
  const Account& account;
  const std::vector<std::string>& attention_labels;
  const std::vector<std::string>& attention_names;
  const WorkbookPlace& workbook_place;
};

// Whether the stays are printed file by file as the files are read, not
// rendered at the end: as CSV, whose rows need nothing of the other files.
// A table's columns are as wide as all its rows, so it waits for them.
bool stays_printed_as_read(const Options& options);

// Each returns the run's status after it.
int render_nothing(const Finish&);
int render_stays(const Finish& f);
int render_summary(const Finish& f);
int render_report(const Finish& f);
int render_workbook(const Finish& f);
int render_attention(const Finish& f);
int render_now(const Finish& f);

}  // namespace labdesk::records_tool
