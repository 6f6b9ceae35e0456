#include "core/nigeria_places.h"

namespace zentrova::places {

namespace {

// The 36 states and the Federal Capital Territory with their local government areas, in the order the
// pickers list them.
struct Row {
    const char* state;
    std::initializer_list<const char*> areas;
};

const Row kRows[] = {
    {"Adamawa", {"Demsa",      "Fufure",   "Ganye",    "Gayuk", "Gombi",      "Grie",       "Hong",
                 "Jada",       "Larmurde", "Madagali", "Maiha", "Mayo Belwa", "Michika",    "Mubi North",
                 "Mubi South", "Numan",    "Shelleng", "Song",  "Toungo",     "Yola North", "Yola South"}},
    {"Akwa Ibom", {"Abak",        "Eastern Obolo", "Eket",
                   "Esit Eket",   "Essien Udim",   "Etim Ekpo",
                   "Etinan",      "Ibeno",         "Ibesikpo Asutan",
                   "Ibiono-Ibom", "Ikot Abasi",    "Ika",
                   "Ikono",       "Ikot Ekpene",   "Ini",
                   "Mkpat-Enin",  "Itu",           "Mbo",
                   "Nsit-Atai",   "Nsit-Ibom",     "Nsit-Ubium",
                   "Obot Akara",  "Okobo",         "Onna",
                   "Oron",        "Udung-Uko",     "Ukanafun",
                   "Oruk Anam",   "Uruan",         "Urue-Offong/Oruko",
                   "Uyo"}},
    {"Anambra",
     {"Aguata",       "Anambra East", "Anaocha",     "Awka North",    "Anambra West",  "Awka South",
      "Ayamelum",     "Dunukofia",    "Ekwusigo",    "Idemili North", "Idemili South", "Ihiala",
      "Njikoka",      "Nnewi North",  "Nnewi South", "Ogbaru",        "Onitsha North", "Onitsha South",
      "Orumba North", "Orumba South", "Oyi"}},
    {"Ogun",
     {"Abeokuta North", "Abeokuta South", "Ado-Odo/Ota", "Egbado North",  "Ewekoro",          "Egbado South",
      "Ijebu North",    "Ijebu East",     "Ifo",         "Ijebu Ode",     "Ijebu North East", "Imeko Afon",
      "Ikenne",         "Ipokia",         "Odeda",       "Obafemi Owode", "Odogbolu",         "Remo North",
      "Ogun Waterside", "Shagamu"}},
    {"Ondo",
     {"Akoko North-East", "Akoko North-West", "Akoko South-West", "Akoko South-East", "Akure North",
      "Akure South", "Ese Odo", "Idanre", "Ifedore", "Ilaje", "Irele", "Ile Oluji/Okeigbo", "Odigbo",
      "Okitipupa", "Ondo West", "Ose", "Ondo East", "Owo"}},
    {"Rivers", {"Abua/Odual", "Ahoada East",   "Ahoada West", "Andoni",
                "Akuku-Toru", "Asari-Toru",    "Bonny",       "Degema",
                "Emuoha",     "Eleme",         "Ikwerre",     "Etche",
                "Gokana",     "Khana",         "Obio/Akpor",  "Ogba/Egbema/Ndoni",
                "Ogu/Bolo",   "Okrika",        "Omuma",       "Opobo/Nkoro",
                "Oyigbo",     "Port Harcourt", "Tai"}},
    {"Bauchi", {"Alkaleri", "Bauchi", "Bogoro",        "Damban",   "Darazo",  "Dass",  "Gamawa",
                "Ganjuwa",  "Giade",  "Itas/Gadau",    "Jama'are", "Katagum", "Kirfi", "Misau",
                "Ningi",    "Shira",  "Tafawa Balewa", "Toro",     "Warji",   "Zaki"}},
    {"Benue",
     {"Agatu",       "Apa",       "Ado",     "Buruku", "Gboko",   "Guma",    "Gwer East", "Gwer West",
      "Katsina-Ala", "Konshisha", "Kwande",  "Logo",   "Makurdi", "Obi",     "Ogbadibo",  "Ohimini",
      "Oju",         "Okpokwu",   "Oturkpo", "Tarka",  "Ukum",    "Ushongo", "Vandeikya"}},
    {"Borno", {"Abadam",     "Askira/Uba", "Bama",    "Bayo",        "Biu",     "Chibok",   "Damboa",
               "Dikwa",      "Guzamala",   "Gubio",   "Hawul",       "Gwoza",   "Jere",     "Kaga",
               "Kala/Balge", "Konduga",    "Kukawa",  "Kwaya Kusar", "Mafa",    "Magumeri", "Maiduguri",
               "Mobbar",     "Marte",      "Monguno", "Ngala",       "Nganzai", "Shani"}},
    {"Bayelsa",
     {"Brass", "Ekeremor", "Kolokuma/Opokuma", "Nembe", "Ogbia", "Sagbama", "Southern Ijaw", "Yenagoa"}},
    {"Cross River",
     {"Abi", "Akamkpa", "Akpabuyo", "Bakassi", "Bekwarra", "Biase", "Boki", "Calabar Municipal",
      "Calabar South", "Etung", "Ikom", "Obanliku", "Obubra", "Obudu", "Odukpani", "Ogoja", "Yakuur",
      "Yala"}},
    {"Delta", {"Aniocha North", "Aniocha South",  "Bomadi",      "Burutu",         "Ethiope West",
               "Ethiope East",  "Ika North East", "Ika South",   "Isoko North",    "Isoko South",
               "Ndokwa East",   "Ndokwa West",    "Okpe",        "Oshimili North", "Oshimili South",
               "Patani",        "Sapele",         "Udu",         "Ughelli North",  "Ukwuani",
               "Ughelli South", "Uvwie",          "Warri North", "Warri South",    "Warri South West"}},
    {"Ebonyi",
     {"Abakaliki", "Afikpo North", "Ebonyi", "Afikpo South", "Ezza North", "Ikwo", "Ezza South", "Ivo",
      "Ishielu", "Izzi", "Ohaozara", "Ohaukwu", "Onicha"}},
    {"Edo",
     {"Akoko-Edo", "Egor", "Esan Central", "Esan North-East", "Esan South-East", "Esan West",
      "Etsako Central", "Etsako East", "Etsako West", "Igueben", "Ikpoba Okha", "Orhionmwon", "Oredo",
      "Ovia North-East", "Ovia South-West", "Owan East", "Owan West", "Uhunmwonde"}},
    {"Ekiti",
     {"Ado Ekiti", "Efon", "Ekiti East", "Ekiti South-West", "Ekiti West", "Emure", "Gbonyin", "Ido Osi",
      "Ijero", "Ikere", "Ilejemeje", "Irepodun/Ifelodun", "Ikole", "Ise/Orun", "Moba", "Oye"}},
    {"Enugu",
     {"Awgu", "Aninri", "Enugu East", "Enugu North", "Ezeagu", "Enugu South", "Igbo Etiti", "Igbo Eze North",
      "Igbo Eze South", "Isi Uzo", "Nkanu East", "Nkanu West", "Nsukka", "Udenu", "Oji River", "Uzo Uwani",
      "Udi"}},
    {"Federal Capital Territory",
     {"Abaji", "Bwari", "Gwagwalada", "Kuje", "Kwali", "Municipal Area Council"}},
    {"Gombe",
     {"Akko", "Balanga", "Billiri", "Dukku", "Funakaye", "Gombe", "Kaltungo", "Kwami", "Nafada", "Shongom",
      "Yamaltu/Deba"}},
    {"Jigawa",
     {"Auyo",        "Babura",         "Buji",        "Biriniwa", "Birnin Kudu", "Dutse",     "Gagarawa",
      "Garki",       "Gumel",          "Guri",        "Gwaram",   "Gwiwa",       "Hadejia",   "Jahun",
      "Kafin Hausa", "Kazaure",        "Kiri Kasama", "Kiyawa",   "Kaugama",     "Maigatari", "Malam Madori",
      "Miga",        "Sule Tankarkar", "Roni",        "Ringim",   "Yankwashi",   "Taura"}},
    {"Oyo",
     {"Afijio",
      "Akinyele",
      "Atiba",
      "Atisbo",
      "Egbeda",
      "Ibadan North",
      "Ibadan North-East",
      "Ibadan North-West",
      "Ibadan South-East",
      "Ibarapa Central",
      "Ibadan South-West",
      "Ibarapa East",
      "Ido",
      "Ibarapa North",
      "Irepo",
      "Iseyin",
      "Itesiwaju",
      "Iwajowa",
      "Kajola",
      "Lagelu",
      "Ogbomosho North",
      "Ogbomosho South",
      "Ogo Oluwa",
      "Olorunsogo",
      "Oluyole",
      "Ona Ara",
      "Orelope",
      "Ori Ire",
      "Oyo",
      "Oyo East",
      "Saki East",
      "Saki West",
      "Surulere Oyo State"}},
    {"Imo",
     {"Aboh Mbaise",  "Ahiazu Mbaise", "Ehime Mbano",  "Ezinihitte", "Ideato North", "Ideato South",
      "Ihitte/Uboma", "Ikeduru",       "Isiala Mbano", "Mbaitoli",   "Isu",          "Ngor Okpala",
      "Njaba",        "Nkwerre",       "Nwangele",     "Obowo",      "Oguta",        "Ohaji/Egbema",
      "Okigwe",       "Orlu",          "Orsu",         "Oru East",   "Oru West",     "Owerri Municipal",
      "Owerri North", "Unuimo",        "Owerri West"}},
    {"Kaduna",
     {"Birnin Gwari", "Chikun",       "Giwa",       "Ikara",  "Igabi", "Jaba",         "Jema'a", "Kachia",
      "Kaduna North", "Kaduna South", "Kagarko",    "Kajuru", "Kaura", "Kauru",        "Kubau",  "Kudan",
      "Lere",         "Makarfi",      "Sabon Gari", "Sanga",  "Soba",  "Zangon Kataf", "Zaria"}},
    {"Kebbi", {"Aleiro", "Argungu", "Arewa Dandi", "Augie",  "Bagudo",       "Birnin Kebbi", "Bunza",
               "Dandi",  "Fakai",   "Gwandu",      "Jega",   "Kalgo",        "Koko/Besse",   "Maiyama",
               "Ngaski", "Shanga",  "Suru",        "Sakaba", "Wasagu/Danko", "Yauri",        "Zuru"}},
    {"Kano", {"Ajingi",   "Albasu",   "Bagwai",         "Bebeji",       "Bichi",      "Bunkure",
              "Dala",     "Dambatta", "Dawakin Kudu",   "Dawakin Tofa", "Doguwa",     "Fagge",
              "Gabasawa", "Garko",    "Garun Mallam",   "Gezawa",       "Gaya",       "Gwale",
              "Gwarzo",   "Kabo",     "Kano Municipal", "Karaye",       "Kibiya",     "Kiru",
              "Kumbotso", "Kunchi",   "Kura",           "Madobi",       "Makoda",     "Minjibir",
              "Nasarawa", "Rano",     "Rimin Gado",     "Rogo",         "Shanono",    "Takai",
              "Sumaila",  "Tarauni",  "Tofa",           "Tsanyawa",     "Tudun Wada", "Ungogo",
              "Warawa",   "Wudil"}},
    {"Kogi", {"Ajaokuta",        "Adavi", "Ankpa", "Bassa",      "Dekina", "Ibaji",      "Idah",
              "Igalamela Odolu", "Ijumu", "Kogi",  "Kabba/Bunu", "Lokoja", "Ofu",        "Mopa Muro",
              "Ogori/Magongo",   "Okehi", "Okene", "Olamaboro",  "Omala",  "Yagba East", "Yagba West"}},
    {"Osun", {"Aiyedire",    "Atakunmosa West", "Atakunmosa East", "Aiyedaade", "Boluwaduro", "Boripe",
              "Ife East",    "Ede South",       "Ife North",       "Ede North", "Ife South",  "Ejigbo",
              "Ife Central", "Ifedayo",         "Egbedore",        "Ila",       "Ifelodun",   "Ilesa East",
              "Ilesa West",  "Irepodun",        "Irewole",         "Isokan",    "Iwo",        "Obokun",
              "Odo Otin",    "Ola Oluwa",       "Olorunda",        "Oriade",    "Orolu",      "Osogbo"}},
    {"Sokoto", {"Gudu",     "Gwadabawa",   "Illela",      "Isa",     "Kebbe",        "Kware",
                "Rabah",    "Sabon Birni", "Shagari",     "Silame",  "Sokoto North", "Sokoto South",
                "Tambuwal", "Tangaza",     "Tureta",      "Wamako",  "Wurno",        "Yabo",
                "Binji",    "Bodinga",     "Dange Shuni", "Goronyo", "Gada"}},
    {"Plateau",
     {"Bokkos", "Barkin Ladi", "Bassa", "Jos East", "Jos North", "Jos South", "Kanam", "Kanke",
      "Langtang South", "Langtang North", "Mangu", "Mikang", "Pankshin", "Qua'an Pan", "Riyom", "Shendam",
      "Wase"}},
    {"Taraba",
     {"Ardo Kola", "Bali", "Donga", "Gashaka", "Gassol", "Ibi", "Jalingo", "Karim Lamido", "Kumi", "Lau",
      "Sardauna", "Takum", "Ussa", "Wukari", "Yorro", "Zing"}},
    {"Yobe",
     {"Bade", "Bursari", "Damaturu", "Fika", "Fune", "Geidam", "Gujba", "Gulani", "Jakusko", "Karasuwa",
      "Machina", "Nangere", "Nguru", "Potiskum", "Tarmuwa", "Yunusari", "Yusufari"}},
    {"Zamfara",
     {"Anka", "Birnin Magaji/Kiyaw", "Bakura", "Bukkuyum", "Bungudu", "Gummi", "Gusau", "Kaura Namoda",
      "Maradun", "Shinkafi", "Maru", "Talata Mafara", "Tsafe", "Zurmi"}},
    {"Lagos", {"Agege",       "Ajeromi-Ifelodun",
               "Alimosho",    "Amuwo-Odofin",
               "Badagry",     "Apapa",
               "Epe",         "Eti Osa",
               "Ibeju-Lekki", "Ifako-Ijaiye",
               "Ikeja",       "Ikorodu",
               "Kosofe",      "Lagos Island",
               "Mushin",      "Lagos Mainland",
               "Ojo",         "Oshodi-Isolo",
               "Shomolu",     "Surulere Lagos State"}},
    {"Katsina", {"Bakori",  "Batagarawa", "Batsari",  "Baure",      "Bindawa",   "Charanchi", "Danja",
                 "Dandume", "Dan Musa",   "Daura",    "Dutsi",      "Dutsin Ma", "Faskari",   "Funtua",
                 "Ingawa",  "Jibia",      "Kafur",    "Kaita",      "Kankara",   "Kankia",    "Katsina",
                 "Kurfi",   "Kusada",     "Mai'Adua", "Malumfashi", "Mani",      "Mashi",     "Matazu",
                 "Musawa",  "Rimi",       "Sabuwa",   "Safana",     "Sandamu",   "Zango"}},
    {"Kwara",
     {"Asa", "Baruten", "Edu", "Ilorin East", "Ifelodun", "Ilorin South", "Ekiti Kwara State", "Ilorin West",
      "Irepodun", "Isin", "Kaiama", "Moro", "Offa", "Oke Ero", "Oyun", "Pategi"}},
    {"Nasarawa",
     {"Akwanga", "Awe", "Doma", "Karu", "Keana", "Keffi", "Lafia", "Kokona", "Nasarawa Egon", "Nasarawa",
      "Obi", "Toto", "Wamba"}},
    {"Niger",
     {"Agaie",   "Agwara",    "Bida",  "Borgu",   "Bosso",  "Chanchaga", "Edati",   "Gbako",   "Gurara",
      "Katcha",  "Kontagora", "Lapai", "Lavun",   "Mariga", "Magama",    "Mokwa",   "Mashegu", "Moya",
      "Paikoro", "Rafi",      "Rijau", "Shiroro", "Suleja", "Tafa",      "Wushishi"}},
    {"Abia",
     {"Aba North", "Arochukwu", "Aba South", "Bende", "Isiala Ngwa North", "Ikwuano", "Isiala Ngwa South",
      "Isuikwuato", "Obi Ngwa", "Ohafia", "Osisioma", "Ugwunagbo", "Ukwa East", "Ukwa West", "Umuahia North",
      "Umuahia South", "Umu Nneochi"}},
};

} // namespace

const QList<State>& states() {
    static const QList<State> list = [] {
        QList<State> built;
        for (const Row& row : kRows) {
            State state{QString::fromUtf8(row.state), {}};
            for (const char* area : row.areas)
                state.areas.append(QString::fromUtf8(area));
            built.append(state);
        }
        return built;
    }();
    return list;
}

QStringList stateNames() {
    QStringList names;
    for (const State& state : states())
        names.append(state.name);
    return names;
}

const State* findState(const QString& name) {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (const State& state : states()) {
        if (state.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &state;
    }
    return nullptr;
}

QStringList areasOf(const QString& stateName) {
    const State* state = findState(stateName);
    return state ? state->areas : QStringList();
}

} // namespace zentrova::places
