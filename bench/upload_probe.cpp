// sdk_upload_probe FILE PARENT_ID: uploads FILE as an ad image under
// PARENT_ID through the SDK layer, with the session settings zelto uses
// (ACCESS_TOKEN, ZELTO_API_URL, ZELTO_TIMEOUT), and prints the hash: the SDK
// layer's upload without a command around it, for the SDK tests and, should
// `creative create` not run, the bench.
#include <iostream>

#include "api/client.h"
#include "cli.h"
#include "config.h"
#include "facility/facility.h"
#include "trellan_business/objects.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: sdk_upload_probe FILE PARENT_ID\n";
        return 2;
    }
    zelto::Io streams;
    streams.out = &std::cout;
    streams.err = &std::cerr;
    streams.in = &std::cin;
    zelto::set_io(streams);
    try {
        zelto::load_config();
        trellan_business::AdImage image(argv[2], &zelto::api::get_api());
        image.set(trellan_business::AdImage::Field::filename, std::string(argv[1]));
        image.remote_create();
        std::cout << image.get(trellan_business::AdImage::Field::hash, "").get<std::string>()
                  << "\n";
    } catch (const zelto::Exit& e) {
        return e.status;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
