// A library that loads but lacks IssueCard.
extern "C" __attribute__((visibility("default"))) int WriteCard(int mode)
{
    return mode;
}
