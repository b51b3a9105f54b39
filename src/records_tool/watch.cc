#include "records_tool/watch.h"

#include <cstdint>
#include <ctime>

#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/watch.h"
#include "records_tool/messages.h"
#include "records_tool/exit_status.h"

namespace labdesk::records_tool {

namespace {

// The least time between two drawings: a desk's append, or several desks'
// at once, is one drawing, and a busy room costs a few readings a second.
constexpr std::int64_t kLeastMs = 250;

// Milliseconds to the start of the next minute, and a little past it, so
// that the clock reads the new minute.
int to_next_minute() {
  const auto seconds = static_cast<std::int64_t>(std::time(nullptr));
  return static_cast<int>((60 - seconds % 60) * 1000 + 50);
}

void frame(Output& out, const Draw& draw) {
  std::vector<std::string> said;
  out.flush();
  platform::clear_terminal(out.fd());
  draw(said);
  if (!said.empty()) out.put('\n');
  for (const std::string& line : said) out.put(line);
  out.flush();
}

}  // namespace

int watch_now(const std::vector<OpenDayFile>& files, bool clock, Output& out, const Draw& draw) {
  std::vector<platform::WatchedFile> watched;
  for (const OpenDayFile& file : files) {
    if (file.path != "-") watched.push_back({file.folder.c_str(), file.name.c_str()});
  }
  if (int error = platform::begin_watch(watched.data(), watched.size()); error != 0) {
    Complaint() << "cannot watch the files: " << platform::error_text(error) << "\n";
    return kTrouble;
  }
  // Ctrl+C on a Windows console ends it with the status that says so, as it
  // does the desk.
  platform::end_interrupted_with_its_status();
  if (!platform::begin_full_screen(0, out.fd())) {
    platform::end_watch();
    Complaint() << "--watch shows the list on a terminal: standard input and output must be one\n";
    return kTrouble;
  }
  frame(out, draw);
  std::int64_t drawn = platform::monotonic_ms();
  bool pending = false;  // a change came too soon after the last drawing
  for (;;) {
    int timeout = clock ? to_next_minute() : -1;
    if (pending) timeout = static_cast<int>(std::max<std::int64_t>(0, drawn + kLeastMs - platform::monotonic_ms()));
    char key = 0;
    const platform::Wake wake = platform::wait_for_change(0, timeout, key);
    if (wake == platform::Wake::ended) break;
    if (wake == platform::Wake::key) {
      if (key == 'q' || key == 'Q') break;
      continue;
    }
    if (wake == platform::Wake::changed && platform::monotonic_ms() - drawn < kLeastMs) {
      pending = true;
      continue;
    }
    pending = false;
    frame(out, draw);
    drawn = platform::monotonic_ms();
  }
  platform::end_full_screen();
  platform::end_watch();
  return out.error() != 0 ? kTrouble : kWhole;
}

}  // namespace labdesk::records_tool
