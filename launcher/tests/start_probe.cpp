// Writes where it runs and how many arguments it got into started.txt of
// its working directory.
#include <filesystem>
#include <fstream>

int main(int argc, char **)
{
    std::ofstream out("started.txt.tmp");
    out << std::filesystem::current_path().string() << '\n' << argc - 1 << '\n';
    out.close();
    std::filesystem::rename("started.txt.tmp", "started.txt");
    return 0;
}
