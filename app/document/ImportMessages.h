#pragma once
// The import and export message log as the project output shows it.

#include <string>

class CADFileMessages;

// Every entry of the log, in log order, as its text on the project output.
void ShowCADFileMessages(const CADFileMessages& log);
// The text of a nonzero code for the named file on the project output.
void ReportCADFileError(int code, const std::string& name);
