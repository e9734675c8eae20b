#pragma once
// Messages of the description and wizard readers.
#include <functional>
#include <string>

// The description parser and the field readers report unknown lines here:
// to standard output unless a sink is set (the probe collects them).
using DescMessageSink = std::function<void(const std::string& text)>;
void SetDescMessageSink(DescMessageSink sink);
// Formats like printf and hands the text (with its newline) to the sink.
void DescMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for faults met while a dialog is in use: to standard error
// unless a sink is set.
void DescError(const char* format, ...) __attribute__((format(printf, 1, 2)));
