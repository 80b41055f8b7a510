#pragma once
/** @file package_install.h Installing an extension package as the windows do it: the installer's notices
 *  and questions, then the box it returns, shown in the program's message boxes. */
#include <QString>

/** Installs a package file in the program's environment (File > Open, or the program started with the
 *  package as its argument).
 *  @return true when every file was written */
bool InstallExtensionPackage(const QString &fileName);

/** Puts in order what an interrupted installation left, at start-up; what cannot be put back is shown in
 *  an error box. */
void RecoverExtensionPackages();
