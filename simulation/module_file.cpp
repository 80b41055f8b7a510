/** @file module_file.cpp Extension module files. */
#include "simulation/module_file.h"

TModuleText::TModuleText(QStringList lines) : Body(std::move(lines)) {}
bool TModuleText::Framed() const { return false; }
bool TModuleText::HasKey(const QString &) const { return false; }
QString TModuleText::Value(const QString &) const { return {}; }
std::optional<QStringList> TModuleText::Block(const QString &) const { return std::nullopt; }
std::optional<TModuleHeader> CheckModule(const TModuleText &) { return std::nullopt; }
QStringList SplitModuleLines(const QByteArray &) { return {}; }
std::optional<QStringList> ReadModuleLines(const QString &) { return std::nullopt; }
QString ModulesFolder() { return {}; }
QString ShippedModulesFolder() { return {}; }
QStringList FindModuleFiles(const QString &) { return {}; }
QStringList FindAllModuleFiles(const QString &, const QString &) { return {}; }
