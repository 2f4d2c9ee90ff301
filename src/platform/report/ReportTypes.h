#pragma once
// Value types and result codes of the report engine.

// The type of a defined variable or field.
enum : unsigned {
  REPORT_TYPE_TEXT = 0x10000000,    // plain text
  REPORT_TYPE_NUMBER = 0x08000000,  // a number, already written as text
  REPORT_TYPE_RTF = 0x01000000,     // rich text: only a page break is understood
};

// Results of the print calls; below 0 is a failure unless named a warning.
enum : int {
  REPORT_OK = 0,
  REPORT_ERR_BAD_JOB = -1,          // no job with that handle, or not printing
  REPORT_ERR_NO_TEMPLATE = -10,     // the template file is missing or unreadable
  REPORT_ERR_NO_PRINTER = -11,      // no printer to print to
  REPORT_ERR_BAD_TEMPLATE = -12,    // the template is not well-formed
  REPORT_ERR_NO_TABLE = -13,        // the template has no part for the current table
  REPORT_ERR_EXPORT = -14,          // the output file could not be written
  REPORT_ERR_USER_ABORTED = -99,    // the user cancelled in the progress box
  REPORT_WRN_TABLECHANGE = -996,    // a (sub-)table follows: ask for its name and print it
  REPORT_WRN_REPEAT_DATA = -998,    // the page is full: start a new page and print again
};
