#include "app/application.h"

int main(int argc, char** argv) { return orbenal::app::runWindow(argc, argv); }
