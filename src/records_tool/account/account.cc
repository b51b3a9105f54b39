#include "records_tool/account/account.h"

#include <utility>

namespace labdesk::records_tool {

Account account_of(StayBook& book, std::vector<FileProblem> problems, std::size_t files,
                   unsigned needs) {
  Account account;
  account.stays = book.take_stays();
  if (needs & kAttention) {
    account.attention = attention_of(account.stays, book.shared(), book.shared_starts());
  }
  account.problems = std::move(problems);
  // The groups point at the stays, which stay where they are from here on.
  if (needs & kSums) account.summary = summarize(account.stays, files);
  if (needs & kHours) account.hours = hours_per_file(account.stays, files);
  return account;
}

}  // namespace labdesk::records_tool
