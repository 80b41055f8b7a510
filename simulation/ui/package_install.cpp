/** @file package_install.cpp The installer's boxes in the program's message boxes. */
#include "simulation/ui/package_install.h"

#include "foundation/message_box.h"
#include "simulation/packages/package_installer.h"

bool InstallExtensionPackage(const QString &fileName)
{
    TPackageInstallation done = InstallPackageFile(fileName, ProgramPackageEnvironment(), ShowMessageExWithCheckBox);
    // The closing box is optional; without one the result is returned with nothing more shown.
    if (done.Message)
        ShowMessageExWithCheckBox(*done.Message);
    return done.Installed;
}

void RecoverExtensionPackages()
{
    // An empty optional means there is nothing to tell, so start-up goes on without a box.
    if (std::optional<TMessageRequest> box = RecoverProgramPackages())
        ShowMessageExWithCheckBox(*box);
}
