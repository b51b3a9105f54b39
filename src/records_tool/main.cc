// labdesk-records: the owner's account of the desk's data files.

#include "records_tool/tool.h"

int main(int argc, char** argv) {
  const int status = labdesk::records_tool::run(argc, argv);
  labdesk::records_tool::hold_own_window();
  return status;
}
