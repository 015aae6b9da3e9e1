// The main block of Morvane: the application object, the main data module, the windows of
// every part of the program, the main window and the image module, then the message loop.
#pragma once

class TDM;
class TFrmQuarnTovka;
class TResModuleForm;

// Installs the windows of every part of the program that is built: the dialogs and the
// login behind the core's routines and the openers of the work windows. A part joins the
// program by adding its registration here.
void InstallProgramWindows();

// The objects of the main block in their order: the main data module first, the main window
// (which becomes the main form) next, the image module last. They live until
// DestroyMainObjects.
struct TMainObjects {
    TDM *dm = nullptr;
    TFrmQuarnTovka *mainForm = nullptr;
    TResModuleForm *images = nullptr;
};
TMainObjects CreateMainObjects();
void DestroyMainObjects(TMainObjects &objects);

// Qt's own dialogs (file, font, colour, print, the standard buttons) speak Chinese: loads
// Qt's Chinese catalogue from Qt's translations folder into the application. False when
// the catalogue is not installed (the dialogs then stay in English).
bool InstallQtTranslations();

// The whole program: returns the process's exit code.
int RunMorvane(int argc, char **argv);
