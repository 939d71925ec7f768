#pragma once
// The report of a calibration plan that the information view shows: a
// title row and the tables of project, technology, raw-material, rolling
// and per-position values, as texts. Built under the plan lock; the view
// turns each row into a label and a table.

#include <string>
#include <vector>

class CKaliberplan;

struct SInfoRow {
    std::string label;
    // The table row by row; every row has the table's column count.
    std::vector<std::vector<std::string>> cells;
};

// The rows of the report for the plan of the titled document.
std::vector<SInfoRow> BuildInfoReport(const CKaliberplan& plan, const std::string& documentTitle);
