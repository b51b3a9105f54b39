/*
 * Turns what the account and the texts found doubtful into lines for the owner. attention_lines
 * puts the files' problems first, then the guessed encodings file by file, then what is said of
 * stays and of whole days. That last part is gathered as Said entries, which carry their sort keys
 * with them, and is sorted once at the end. The texts must have been decoded with counting on
 * before this runs, or the guesses are missing.
 */
#include "records_tool/rendering/attention.h"

#include <algorithm>
#include <cstdint>

#include "records/charge.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/rendering/problem_text.h"
#include "records_tool/rendering/rows.h"

namespace labdesk::records_tool {

namespace {

// A text as read, as a line shows it: each control a '?'.
std::string shown(std::string_view read) { return without_controls(read); }

std::string clock(std::int32_t hour, std::int32_t minute) {
  return std::string(Clock(hour, minute).text());
}

// "mon.txt: A1 CS1 Zoe, 8:30": the file, the student and the begin.
std::string who(const Account& account, std::size_t k, const std::vector<std::string>& files) {
  const NamedStay& named = named_stay(account, k);
  const Stay& stay = named.kept;
  return files[stay.file] + ": " + shown(named.no) + " " + shown(named.klass) + " " +
         shown(named.name) + ", " + clock(stay.begin_hour(), stay.begin_minute());
}

// The ends stand in the order the stay keeps them, with commas between; a stay without ends gives
// an empty text.
std::string all_ends(const Stay& stay) {
  std::string said;
  for (const End& end : stay.ends()) {
    if (!said.empty()) said += ", ";
    said += clock(end.hour, end.minute);
  }
  return said;
}

// The first end of a kind: the one an attention is about.
const End* end_where(const Stay& stay, bool (*is)(const End&)) {
  // Null when no end is of the kind; the callers then leave the time out of their sentence.
  for (const End& end : stay.ends()) {
    if (is(end)) return &end;
  }
  return nullptr;
}

}  // namespace

namespace {

// What is said of the stays, by day (the files are in the order of their
// days), then by the time the stay began; stable, so that what is said of
// one stay keeps its order. What is said of a stay's whole file goes before
// any of its stays.
struct Said {
  // The file's number, which also indexes `files`; it is the first sort key.
  std::uint32_t file;
  // The minute of the day the stay began, or INT64_MIN for a line about the whole file, which puts
  // it before any stay's.
  std::int64_t begin;
  std::string line;
};

// Both keys come from the stay itself, so the line sorts by the stay it is filed under, whatever
// other stay it mentions.
void said_of(std::vector<Said>& said, const Stay& stay, std::string line) {
  const std::int64_t begin = minute_of_day(stay.begin_hour(), stay.begin_minute());
  said.push_back({stay.file, begin, std::move(line)});
}

// A day with stays unbilled after its last whole save, said before its stays.
void unsaved_bills_said(std::vector<Said>& said, const Account& account,
                        const std::vector<std::string>& files) {
  for (const UnsavedBills& unsaved : account.unsaved_bills) {
    // last_save is in minutes of the day: 615 is 10 and 15, shown as 10:15.
    const std::string at = clock(unsaved.last_save / 60, unsaved.last_save % 60);
    said.push_back(
        {unsaved.file, INT64_MIN,
         files[unsaved.file] + ": the table was last saved whole at " + at +
             ", as far as the file tells (after it, only stays first saved with no bill, as "
             "arrivals are): a bill after " + at +
             " leaves no trace unless the desks run with labdesk --save-bills; " +
             std::to_string(unsaved.unbilled) + (unsaved.unbilled == 1 ? " stay is" : " stays are") +
             " unbilled"});
  }
}

// A file whose stays begin far back before the latest begin: a second morning.
void several_days_said(std::vector<Said>& said, const std::vector<SeveralDays>& several,
                       const std::vector<std::string>& files) {
  for (const SeveralDays& file : several) {
    // The latest begin is in minutes, as last_save is, but the begin after it is kept as hour and
    // minute: 1290 is split into 21 and 30.
    const auto last = file.latest;
    said.push_back(
        {file.file, INT64_MIN,
         files[file.file] + ": may hold several days: a stay begins at " +
             clock(file.begin_hour, file.begin_minute) + " after one began at " +
             clock(static_cast<std::int32_t>(last / 60), static_cast<std::int32_t>(last % 60)) +
             "; keep one file a day"});
  }
}

// What is said of one stay's ends, after who it is.
std::string ends_said(const Attention& a, const Stay& stay) {
  // Each case begins with its own punctuation, because the text is added straight after the name
  // and begin that who gave. The kinds about two stays or one number are dealt with in
  // attention_said and do not come here.
  switch (a.kind) {
    case Attention::odd: {
      std::string line;
      // An end of 0:00 is left out, so such a line goes from the begin straight to the odd times.
      if (stay.end_hour() != 0 || stay.end_minute() != 0) {
        line += " to " + clock(stay.end_hour(), stay.end_minute());
      }
      return line + ": odd times (" + odd_text(stay.oddities()) + "); counted in no sum";
    }
    case Attention::inherited: {
      const End* end = end_where(stay, [](const End& e) { return e.inherited; });
      return ": no bill was saved: the desk entered this student over its copy of the file's "
             "first record, and the " +
             (end ? clock(end->hour, end->minute) : std::string()) +
             " it carries is that record's end, not a bill";
    }
    case Attention::inherited_after_begin: {
      // An end can be inherited and dropped at once; this line speaks of one that still counts, so
      // dropped ends are passed over.
      const End* end = end_where(stay, [](const End& e) { return e.inherited && !e.dropped; });
      return ": its end " + (end ? clock(end->hour, end->minute) : std::string()) +
             " is counted as a bill, but may be the end of the file's first record, which the "
             "desk keeps when it enters a student over its copy of that record";
    }
    case Attention::only_end_moved: {
      // The reverse of the case above: the end was dropped for a later stay, and must not be one
      // inherited from the first record, which has its own sentence.
      const End* end = end_where(stay, [](const End& e) { return e.dropped && !e.inherited; });
      return ": its only end, " + (end ? clock(end->hour, end->minute) : std::string()) +
             ", is a later stay's of the same student; no bill of its own was saved";
    }
    // What remains is a stay billed more than once, so all its ends are listed.
    default:
      return ": billed at " + all_ends(stay) + "; the last counts";
  }
}

// What is said of one number's many stays of a file, some likely one visit.
std::string same_number_said(const Attention& a, const Account& account,
                             const std::vector<std::string>& files) {
  const Stay& stay = named_stay(account, a.stay).kept;
  // The number is said once at the front; the stays listed after it give only class, name and
  // begin.
  std::string line = files[stay.file] + ": " + shown(named_stay(account, a.stay).no) + ": " +
                     std::to_string(a.count) + " stays of this number, some likely one visit; the first:";
  for (std::size_t k : a.first_few) {
    const NamedStay& named = named_stay(account, k);
    const Stay& s = named.kept;
    // Each stay adds a piece such as " CS1 Zoe, 8:30;", and the semicolon of the last one leads on
    // to the count of the rest.
    for (const std::string& part : {std::string(" "), shown(named.klass), std::string(" "),
                                    shown(named.name), std::string(", "),
                                    clock(s.begin_hour(), s.begin_minute()), std::string(";")}) {
      line.append(part);
    }
  }
  // count takes in the stays just listed and must be no less than their number: 7 stays with 3
  // listed leave "and 4 more".
  return line + " and " + std::to_string(a.count - a.first_few.size()) + " more";
}

// The line of one thing that needs attention in the stays.
std::string attention_said(const Attention& a, const Account& account,
                           const std::vector<std::string>& files) {
  const Stay& stay = named_stay(account, a.stay).kept;
  // The usual opening, file, student and begin, for every kind but same_number, which builds a
  // line of its own because it speaks of many stays.
  std::string line = who(account, a.stay, files);
  switch (a.kind) {
    case Attention::same_visit_other_class:
      return line + ": also saved in class " + shown(named_stay(account, a.other).klass) +
             ": likely one visit";
    case Attention::same_visit_other_name:
      return line + ": also saved as " + shown(named_stay(account, a.other).name) +
             ": likely one visit";
    case Attention::same_number:
      return same_number_said(a, account, files);
    case Attention::overlapping: {
      const Stay& other = named_stay(account, a.other).kept;
      return line + " and " + clock(other.begin_hour(), other.begin_minute()) +
             ": in the room twice at once: likely one visit";
    }
    // The remaining kinds concern the ends of this one stay.
    default:
      return line + ends_said(a, stay);
  }
}

}  // namespace

std::vector<std::string> attention_lines(const std::vector<FileProblem>& problems,
                                         const Account& account, Texts& texts,
                                         const std::vector<std::string>& files) {
  std::vector<std::string> lines;
  for (const FileProblem& problem : problems) {
    lines.push_back(files[problem.file] + after_name(problem) + listed_of(problem));
  }
  for (std::size_t k = 0; k < files.size(); ++k) {
    const auto file = static_cast<std::uint32_t>(k);
    // A file without guesses gets no line. The index in `files` is the file number that Texts
    // counts under, so both must follow the same order.
    if (const std::size_t guessed = texts.guessed(file); guessed != 0) {
      lines.push_back(files[k] + guessed_said(guessed, texts.lean(file)));
    }
  }
  std::vector<Said> of_stays;
  unsaved_bills_said(of_stays, account, files);
  several_days_said(of_stays, account.several_days, files);
  for (const Attention& a : account.attention) {
    // Filed under a.stay, also when the line names a second stay as well.
    said_of(of_stays, named_stay(account, a.stay).kept, attention_said(a, account, files));
  }
  // Stability matters where both keys are equal: two lines on one stay stay in the account's
  // order, and for a whole file the unsaved bills come before the several days, as they were added
  // above.
  std::stable_sort(of_stays.begin(), of_stays.end(), [](const Said& a, const Said& b) {
    return a.file != b.file ? a.file < b.file : a.begin < b.begin;
  });
  for (Said& s : of_stays) lines.push_back(std::move(s.line));
  return lines;
}

// Begins with a colon, so the caller puts the file's name directly before it.
std::string guessed_said(std::size_t guessed, Encoding lean) {
  std::string said =
      ": the encoding of " + std::to_string(guessed) +
      (guessed == 1 ? " text is a guess (it reads" : " texts is a guess (they read") +
      " as well in GBK as in UTF-8): read as ";
  switch (lean) {
    case Encoding::gbk:
      return said + "GBK, as more of the file's texts are";
    case Encoding::utf8:
      return said + "UTF-8, as more of the file's texts are";
    // Automatic ends here, and the words match convert, which reads a tie as UTF-8 unless the lean
    // is GBK.
    default:
      return said + "UTF-8, as nothing else in the file tells";
  }
}

}  // namespace labdesk::records_tool
