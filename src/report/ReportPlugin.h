#pragma once
// Finding and loading the report plugin and the shipped template.

#include "report/ReportBackend.h"

#include <QString>
#include <functional>
#include <memory>

namespace vt27 {

inline constexpr char kReportPluginFileName[] = "libvt27reportuno.so";
inline constexpr char kReportTemplateFileName[] = "Format.xls";

// The folder the programs and what ships with them live in: VT27_BIN_DIR
// when set, else the running program's folder.
QString ProgramBinFolder();

// The plugin file: an explicit path set here wins (tests point it at a
// missing file to play a machine without the office), then VT27_REPORT_PLUGIN,
// then the program bin folder.
QString ReportPluginPath();
void SetReportPluginPath(const QString &path);

// A fresh backend from the plugin; null (and a reason in *error) when the
// plugin is missing or cannot be loaded, as on a machine without the office.
std::unique_ptr<ReportBackend> LoadReportBackend(QString *error = nullptr);

using ReportBackendFactory = std::function<std::unique_ptr<ReportBackend>(QString *error)>;

// Puts the shipped template into `programFolder` when that lacks one.
// Returns the template's path there (which may still be missing when the
// shipped copy is missing too).
QString EnsureReportTemplate(const QString &programFolder);

}  // namespace vt27
