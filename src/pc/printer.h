// The printer of the stand-in PC: LPT1 as the PC BIOS printer service (INT 17h, printer 0) offers it.
//
// The bytes a program prints form a job; printer_end_job ends it and delivers it to the target that the
// machine configuration names (pc::machine.lpt1):
//   - a file: each job is appended as the raw printer bytes (a real printer device such as /dev/usb/lp0
//     works the same way);
//   - "|command": each job is piped to the command through /bin/sh -c ("|lp -o raw"); the job fails when the
//     command exits non-zero or stops reading;
//   - a name ending in ".pdf": each job becomes one PDF file, a page per form feed, 80 columns of Courier on
//     the paper of pc::machine.paper. strftime fields in the name ("~/print/job-%Y%m%d-%H%M%S.pdf") are
//     filled with the job's start time and never overwrite an earlier job; without them the job replaces
//     the file.
// Nothing configured: the printer is never ready.
//
// A job still open when the program exits is delivered then. Before a program replacement the caller ends
// the job itself (an exec skips the exit handlers).
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// Status byte (AH after the call).
enum PrinterStatus : uint8_t {
  printer_timeout = 0x01,
  printer_io_error = 0x08,
  printer_selected = 0x10,
  printer_out_of_paper = 0x20,
  printer_acknowledge = 0x40,
  printer_not_busy = 0x80,
};

// ---- INT 17h (printer 0) -------------------------------------------------------------------------------
// AH=02h: the status. printer_not_busy (with printer_selected) only when a job can really be delivered now:
// the file's folder exists and the file can be opened for appending, the command's program (its first word
// after any NAME=value assignments) is found, the PDF's folder is writable. Otherwise printer_io_error, with
// printer_out_of_paper for a full disk and printer_timeout when no printer is configured.
uint8_t printer_status();
// AH=00h: prints one character: it joins the current job (the first byte after an end starts a new one).
void printer_output(uint8_t byte);

// Ends the current job and delivers it. 0 when it was delivered whole (or had no bytes); nonzero when it
// could not be, with a short reason in `why` (may be nullptr): "the disk is full", "lp exited with status 1:
// ...", "the PDF could not be written: ...". A file job that failed is taken out of the file again.
int printer_end_job(std::string* why);

// ---- test hooks ----------------------------------------------------------------------------------------
// With a buffer set, the bytes of every job are appended to it instead of going to LPT1, and the printer
// is always ready.
extern std::string* printer_capture;
// Points LPT1 at `target` (the forms of the machine configuration; "" for no printer) instead of its
// configured one; nullptr goes back to the configured one.
void attach_printer(const char* target);
// The number of jobs ended with bytes in them since the last reset, delivered or not.
int printer_jobs();
// Drops the current job unsent and forgets the capture buffer and the attached target (tests, program end).
void printer_reset();

}  // namespace pc
