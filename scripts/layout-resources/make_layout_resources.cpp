// Draws the layout chooser's resources into the folder named on the command line from the category
// list (the build runs it on Resources/).
#include "LayoutResources.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_layout_resources CATEGORIES.json FOLDER\n");
        return 2;
    }
    if (!LayoutResources::writeAll(argv[1], argv[2])) {
        std::fprintf(stderr, "make_layout_resources: could not write into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
