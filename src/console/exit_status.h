// The desk's exit statuses (labdesk(1), EXIT STATUS), named once for all that
// ends it: the menu loop, the close of the day and the arguments.
#pragma once

namespace labdesk {

// What was asked was done: the system was closed (choice 8) or the input ended
// at the menu; --help or --version answered; a --close-day closed the day.
inline constexpr int kStatusDone = 0;
// The session did not go as it should have: the input ended inside an
// operation, standard input could not be read or standard output written.
inline constexpr int kStatusSessionFailed = 1;
// Nothing was done: an argument the desk does not take, or a --close-day that
// moved nothing.
inline constexpr int kStatusNotDone = 2;

}  // namespace labdesk
