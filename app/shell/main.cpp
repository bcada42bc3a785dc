#include "app/shell/velmoraApp.h"

// The one application object, made before main() as the framework expects.
CvelmoraApp AppObject;

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
