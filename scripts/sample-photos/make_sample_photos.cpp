// Draws the sample photos into the folder named on the command line (the build runs it).
#include <AssetsLibrary/ALSamplePhotos.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_photos FOLDER\n");
        return 2;
    }
    if (!ALWriteSamplePhotos(ALMakeSamplePhotos(), argv[1])) {
        std::fprintf(stderr, "make_sample_photos: could not write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
