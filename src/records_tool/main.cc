// labdesk-records: the owner's account of the desk's data files.

#include "records_tool/tool.h"

int main(int argc, char** argv) { return labdesk::records_tool::run(argc, argv); }
